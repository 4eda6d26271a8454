/*
 * Gives a window program's stdout and stderr a console to write to, touching only a stream that
 * has no file, pipe or console yet.
 */
#include "runtime/sdl/console.h"
#ifdef _WIN32
#include <windows.h>
#include <cstdio>
#endif

namespace zt {

#ifdef _WIN32
namespace {
bool handle_set(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}
}  // namespace

void attach_console(bool open_new) {
  const bool out = handle_set(STD_OUTPUT_HANDLE), err = handle_set(STD_ERROR_HANDLE);
  if (out && err) return;  // both already go somewhere
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && !(open_new && AllocConsole())) return;
  // Each stream is reopened by itself: with stdout piped and stderr unset, only stderr moves.
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
  SetConsoleOutputCP(CP_UTF8);  // the game's text is UTF-8
}
#else
void attach_console(bool) {}
#endif

}  // namespace zt
