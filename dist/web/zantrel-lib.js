// Emscripten library functions the game's WebAssembly imports. SDL's Web
// Audio code calls autoResumeAudioContext and dynCall from its inline
// JavaScript, which Emscripten does not see: depending on them here keeps
// them in the build.
mergeInto(LibraryManager.library, {
  zantrel_keep_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  zantrel_keep_audio_helpers: function () {},
});
