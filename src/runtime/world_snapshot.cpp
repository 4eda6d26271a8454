// Whole-game snapshots: a versioned binary file with a checksum. Loading
// parses and checks the whole file before anything changes, so a truncated,
// foreign or corrupt file is refused and the running game stays as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>
#include "runtime/bounds.h"
#include "runtime/files.h"
#include "runtime/save_writer.h"
#include "runtime/world_internal.h"

namespace zt {

namespace {

constexpr char kMagic[4] = {'Z', 'N', 'T', 'S'};
// Version 1 stored every field of every entity by name; version 2 stores a
// field layout once per kind and, per entity, only the fields that differ
// from the kind's first entity; version 3 is version 2 with the payload's
// checksum taken 8 bytes at a time (a byte at a time took a tenth of a
// millisecond for a large level, as long as the rest of a save). All load;
// this game writes version 3.
constexpr uint32_t kVersion = 3;
constexpr uint32_t kOldestVersion = 1;
// 256 MiB, the limit handed to read_file when a snapshot is loaded or peeked at.
constexpr size_t kMaxSnapshot = 256u << 20;

constexpr uint64_t kFnvBasis = 1469598103934665603ull, kFnvPrime = 1099511628211ull;

// Versions 1 and 2: FNV-1a over the bytes.
uint64_t fnv1a(std::string_view s) {
  uint64_t h = kFnvBasis;
  for (unsigned char c : s) {
    h ^= c;
    h *= kFnvPrime;
  }
  return h;
}

// Version 3: the same step over 8-byte words (in the machine's byte order, as
// every number in the file; the last one padded with zeros), the length mixed
// in first and the bits stirred at the end. Each step is one-to-one in the
// sum so far, so a change to any one word always changes the result.
uint64_t fnv1a_words(std::string_view s) {
  uint64_t h = kFnvBasis ^ s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * kFnvPrime;
  }
  uint64_t w = 0;
  std::memcpy(&w, s.data() + i, s.size() - i);
  h = (h ^ w) * kFnvPrime;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

uint64_t checksum(std::string_view payload, uint32_t version) {
  return version >= 3 ? fnv1a_words(payload) : fnv1a(payload);
}

// Appends values to `out` with no tags or padding between them, so Reader has to ask for the same
// types in the same order. Numbers go out in the machine's own byte order.
class Writer {
 public:
  std::string out;
  template <class T>
  void raw(const T& v) {
    // Copies the object's bytes as they lie in memory, so T must be a plain type without pointers
    // or padding.
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
  }
  void u8(uint8_t v) { raw(v); }
  void u32(uint32_t v) { raw(v); }
  void i64(int64_t v) { raw(v); }
  // A number that went NaN or infinite in play is saved as 0, so a save is
  // never one the loader must refuse.
  void f64(double v) { raw(std::isfinite(v) ? v : 0.0); }
  void str(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    out.append(s);
  }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02, and anything below 128 takes one byte.
  void var(uint64_t v) {
    while (v >= 0x80) {
      out.push_back(static_cast<char>(v | 0x80));
      v >>= 7;
    }
    out.push_back(static_cast<char>(v));
  }
  // A whole number (positions on the grid, timers, flags) as a zigzag varint
  // shifted left once, in one to eight bytes; any other as 1 and its 8 bytes.
  void num(double v) {
    if (!std::isfinite(v)) v = 0;
    // Below 2^52 the zigzag form with its extra shift needs at most 54 bits, hence eight bytes.
    // Negative zero is kept out because the integer would lose its sign.
    if (v == std::floor(v) && std::fabs(v) < 4503599627370496.0 && !(v == 0 && std::signbit(v))) {
      const auto i = static_cast<int64_t>(v);
      // 5 becomes 10 and then 20; -3 becomes 5 and then 10. The last shift leaves the low bit
      // clear, so a whole number can never look like the marker 1.
      var(((static_cast<uint64_t>(i) << 1) ^ static_cast<uint64_t>(i >> 63)) << 1);
    } else {
      out.push_back(1);
      raw(v);
    }
  }
};

class Reader {
 public:
  explicit Reader(std::string_view d, size_t pos = 0) : d_(d), pos_(pos) {}
  bool ok = true;
  size_t pos() const { return pos_; }
  template <class T>
  T raw() {
    T v{};
    if (!ok || d_.size() - pos_ < sizeof(T)) {
      ok = false;
      return v;
    }
    std::memcpy(&v, d_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  uint8_t u8() { return raw<uint8_t>(); }
  uint32_t u32() { return raw<uint32_t>(); }
  int64_t i64() { return raw<int64_t>(); }
  double f64() { return raw<double>(); }
  std::string str() {
    uint32_t n = u32();
    if (!ok || d_.size() - pos_ < n) {
      ok = false;
      return {};
    }
    std::string s(d_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  // A count of items each at least `min_size` bytes long; refuses counts the
  // rest of the data cannot hold.
  uint32_t count(size_t min_size) {
    uint32_t n = u32();
    if (ok && static_cast<size_t>(n) * min_size > d_.size() - pos_) ok = false;
    return ok ? n : 0;
  }
  bool done() const { return pos_ == d_.size(); }
  uint64_t var() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = u8();
      if (!ok) return 0;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  // As Writer::num; the game never stores NaN or infinity, so a file that
  // holds one is damaged.
  double num() {
    const uint64_t t = var();
    if (t == 1) {
      const double d = f64();
      if (!std::isfinite(d)) ok = false;
      return ok ? d : 0;
    }
    if (t & 1) ok = false;
    const uint64_t z = t >> 1;
    return static_cast<double>(static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1)));
  }
  // A count read as a varint, each item at least `min_size` bytes.
  uint32_t var_count(size_t min_size) {
    const uint64_t n = var();
    if (ok && (n > UINT32_MAX || n * min_size > d_.size() - pos_)) ok = false;
    return ok ? static_cast<uint32_t>(n) : 0;
  }

 private:
  std::string_view d_;
  size_t pos_ = 0;
};

// Fields by name, as stored.
struct FieldValue {
  uint8_t tag = 0;  // 0 number, 1 text, 2 list
  double num = 0;
  std::string text;
  std::vector<double> list;
};
using FieldMap = std::map<std::string, FieldValue, std::less<>>;

// Writes each field as name, tag and value and counts them in `n`; write_fields puts that count in
// front.
class SaveFields : public FieldVisitor {
 public:
  explicit SaveFields(Writer& w) : w_(w) {}
  uint32_t n = 0;
  void field(const char* name, double& v) override {
    w_.str(name);
    w_.u8(0);
    w_.f64(v);
    ++n;
  }
  void field(const char* name, std::string& v) override {
    w_.str(name);
    w_.u8(1);
    w_.str(v);
    ++n;
  }
  void field(const char* name, std::vector<double>& v) override {
    w_.str(name);
    w_.u8(2);
    w_.u32(static_cast<uint32_t>(v.size()));
    for (double d : v) w_.f64(d);
    ++n;
  }

 private:
  Writer& w_;
};

// Callers pass either a host or an entity, the other being null. `shared` picks which of the
// entity's two field sets is written, and each set becomes a block of its own.
void write_fields(Writer& w, FieldHost* host, Entity* e, bool shared) {
  // The count goes first: write the fields into a side buffer.
  Writer side;
  SaveFields s(side);
  if (host) host->visit_fields(s);
  if (e) {
    if (shared) e->visit_shared(s);
    else e->visit_fields(s);
  }
  w.u32(s.n);
  w.out += side.out;
}

bool read_fields(Reader& r, FieldMap& out) {
  // 6 is only a floor for the check: an empty text field already takes 4 + 1 + 4 = 9 bytes.
  uint32_t n = r.count(6);
  for (uint32_t i = 0; i < n && r.ok; ++i) {
    std::string name = r.str();
    FieldValue v;
    v.tag = r.u8();
    // The game never stores NaN or infinity; a file that holds one is damaged.
    if (v.tag == 0) {
      v.num = r.f64();
      if (!std::isfinite(v.num)) r.ok = false;
    }
    else if (v.tag == 1) v.text = r.str();
    else if (v.tag == 2) {
      uint32_t m = r.count(8);
      v.list.reserve(m);
      for (uint32_t j = 0; j < m; ++j) {
        v.list.push_back(r.f64());
        if (!std::isfinite(v.list.back())) r.ok = false;
      }
    } else {
      r.ok = false;
    }
    // If a name occurs twice, the later value wins.
    out[std::move(name)] = std::move(v);
  }
  return r.ok;
}

// Fields from the file, each held to the range its use needs as it enters.
class LoadFields : public FieldVisitor {
 public:
  // Keeps a reference to the map, which must outlive the visit. A field the map lacks, or holds
  // under another type, is left as it was, so a file can still load after fields were added or
  // changed type.
  explicit LoadFields(const FieldMap& m) : m_(m) {}
  void field(const char* name, double& v) override { field(name, v, kAnyNumber); }
  void field(const char* name, double& v, Range r) override {
    auto it = m_.find(name);
    // Clamped to the field's own range first, then to the general one that lists get as well.
    if (it != m_.end() && it->second.tag == 0) v = kAnyNumber.clamp(r.clamp(it->second.num));
  }
  void field(const char* name, std::string& v) override {
    auto it = m_.find(name);
    if (it != m_.end() && it->second.tag == 1) v = it->second.text;
  }
  void field(const char* name, std::vector<double>& v) override {
    auto it = m_.find(name);
    if (it == m_.end() || it->second.tag != 2) return;
    v = it->second.list;
    for (double& d : v) d = kAnyNumber.clamp(d);
  }

 private:
  const FieldMap& m_;
};

// ---- Entities in version 2 -------------------------------------------------
// A table of the kinds present, each with its field layout (names and types,
// the shared fields first) and the values of its first entity; then per
// entity its kind, id, flags, a bitmap of the fields that differ from those
// values and the differing values alone. An entity whose fields do not follow
// its kind's layout is stored by name, as in version 1.

struct Val {
  uint8_t tag = 0;  // 0 number, 1 text, 2 list
  double num = 0;
  std::string text;
  std::vector<double> list;
};

// Compares bits, so 0.0 and -0.0 count as different and the sign of a zero survives a save.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same(const Val& a, const Val& b) {
  if (a.tag != b.tag) return false;
  if (a.tag == 0) return same_bits(a.num, b.num);
  if (a.tag == 1) return a.text == b.text;
  if (a.list.size() != b.list.size()) return false;
  for (size_t i = 0; i < a.list.size(); ++i)
    if (!same_bits(a.list[i], b.list[i])) return false;
  return true;
}

// Applied before values are compared, so the comparison sees what Writer::num would store.
double finite_or_zero(double d) { return std::isfinite(d) ? d : 0.0; }

// The tag is not written here; it stands once in the kind's layout, and read_val gets it from
// there.
void write_val(Writer& w, const Val& v) {
  if (v.tag == 0) {
    w.num(v.num);
  } else if (v.tag == 1) {
    w.str(v.text);
  } else {
    w.var(v.list.size());
    for (double d : v.list) w.num(d);
  }
}

// Tags other than 0 and 1 are read as a list, so the caller has to refuse those above 2.
bool read_val(Reader& r, uint8_t tag, Val& v) {
  v.tag = tag;
  if (tag == 0) {
    v.num = r.num();
  } else if (tag == 1) {
    v.text = r.str();
  } else {
    const uint32_t n = r.var_count(1);
    v.list.resize(n);
    for (uint32_t i = 0; i < n && r.ok; ++i) v.list[i] = r.num();
  }
  return r.ok;
}

// One entity's values that differ from its kind's first: the bitmap of the
// fields, then their values in layout order. Read into slots reused from
// entity to entity, so that a load allocates nothing here once warm.
struct Diffs {
  std::vector<Val> vals;
  std::vector<uint32_t> fields;
  std::vector<uint8_t> bits;
  size_t n = 0;
  bool read(Reader& r, const std::vector<uint8_t>& tags) {
    n = 0;
    const size_t nfields = tags.size(), nbytes = (nfields + 7) / 8;
    bits.resize(nbytes);
    for (size_t b = 0; b < nbytes; ++b) bits[b] = r.u8();
    // Bits past the last field are never set by the game.
    if (nfields % 8 && (bits[nbytes - 1] >> (nfields % 8))) r.ok = false;
    for (size_t b = 0; b < nbytes && r.ok; ++b)
      for (unsigned m = bits[b]; m != 0 && r.ok; m &= m - 1) {  // the set bits, lowest first
        const size_t f = b * 8 + static_cast<size_t>(__builtin_ctz(m));
        if (n == vals.size()) {
          vals.emplace_back();
          fields.push_back(0);
        }
        read_val(r, tags[f], vals[n]);
        fields[n++] = static_cast<uint32_t>(f);
      }
    return r.ok;
  }
};

// Every field of an entity in visiting order, into slots reused from entity
// to entity (no allocation once warm).
class Collect : public FieldVisitor {
 public:
  std::vector<Val> vals;
  std::vector<const char*> names;
  // Slots in use for the current entity. `vals` and `names` never shrink, so anything from `n` on
  // is stale.
  size_t n = 0;
  void field(const char* name, double& v) override { next(name, 0).num = finite_or_zero(v); }
  void field(const char* name, std::string& v) override { next(name, 1).text.assign(v); }
  void field(const char* name, std::vector<double>& v) override {
    Val& o = next(name, 2);
    o.list.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) o.list[i] = finite_or_zero(v[i]);
  }
  // Shared fields are visited first, so slots below nshared are shared and the rest the entity's
  // own. The layout in the file relies on this split.
  void entity(Entity& e, size_t& nshared) {
    n = 0;
    e.visit_shared(*this);
    nshared = n;
    e.visit_fields(*this);
  }

 private:
  Val& next(const char* name, uint8_t tag) {
    if (n == vals.size()) {
      vals.emplace_back();
      names.push_back(name);
    }
    // Stores the pointer alone, so the name has to stay valid until the slot is read;
    // write_entities copies it into a string for the layout.
    names[n] = name;
    Val& v = vals[n++];
    v.tag = tag;
    return v;
  }
};

// A kind's layout and first values, as written and as read back.
struct KindLayout {
  const KindInfo* kind = nullptr;
  size_t nshared = 0;
  std::vector<std::string> names;
  std::vector<uint8_t> tags;
  std::vector<Val> base;
  // Loading: for each field the game visits (shared, own; in order), the
  // file's field of that name (-1 none), worked out at the kind's first entity.
  std::vector<int> map[2];
  std::vector<const char*> seen[2];  // the names as the game passed them (the same text each time)
  // Saving: every field's name as the kind's first entity passed it.
  std::vector<const char*> passed;
  bool mapped = false;
};

// Whether an entity's fields follow its kind's layout. The game passes the
// same name text each time, so the names are compared as text only where
// the text is not the very one the kind's first entity passed.
bool fits(const KindLayout& k, const Collect& c, size_t nshared) {
  if (c.n != k.names.size() || nshared != k.nshared) return false;
  for (size_t i = 0; i < c.n; ++i)
    if (c.vals[i].tag != k.tags[i] || (c.names[i] != k.passed[i] && k.names[i] != c.names[i])) return false;
  return true;
}

void write_entities(Writer& w, const std::vector<Entity*>& order) {
  std::vector<KindLayout> kinds;
  std::vector<int> slot_of;  // kind index -> slot in `kinds`
  Collect c;
  size_t nshared = 0;
  for (Entity* e : order) {
    if (!e->alive) continue;
    const auto ki = static_cast<size_t>(e->kind->index);
    if (ki >= slot_of.size()) slot_of.resize(ki + 1, -1);
    if (slot_of[ki] >= 0) continue;
    c.entity(*e, nshared);
    KindLayout k;
    k.kind = e->kind;
    k.nshared = nshared;
    for (size_t i = 0; i < c.n; ++i) {
      k.names.emplace_back(c.names[i]);
      k.passed.push_back(c.names[i]);
      k.tags.push_back(c.vals[i].tag);
      k.base.push_back(c.vals[i]);
    }
    slot_of[ki] = static_cast<int>(kinds.size());
    kinds.push_back(std::move(k));
  }
  w.var(kinds.size());
  for (const KindLayout& k : kinds) {
    w.str(k.kind->name);
    w.var(k.nshared);
    w.var(k.names.size());
    for (size_t i = 0; i < k.names.size(); ++i) {
      w.str(k.names[i]);
      w.u8(k.tags[i]);
      write_val(w, k.base[i]);
    }
  }
  uint32_t alive = 0;
  for (Entity* e : order) alive += e->alive;
  w.var(alive);
  int64_t prev_id = 0;
  std::vector<uint8_t> bits;
  for (Entity* e : order) {
    if (!e->alive) continue;
    const int slot = slot_of[static_cast<size_t>(e->kind->index)];
    const KindLayout& k = kinds[static_cast<size_t>(slot)];
    w.var(static_cast<uint64_t>(slot));
    const auto d = static_cast<int64_t>(static_cast<uint64_t>(e->id) - static_cast<uint64_t>(prev_id));
    w.var((static_cast<uint64_t>(d) << 1) ^ static_cast<uint64_t>(d >> 63));
    prev_id = e->id;
    c.entity(*e, nshared);
    const bool by_name = !fits(k, c, nshared);
    w.u8(static_cast<uint8_t>((e->active ? 1 : 0) | (by_name ? 2 : 0)));
    if (by_name) {
      write_fields(w, nullptr, e, true);
      write_fields(w, nullptr, e, false);
      continue;
    }
    bits.assign((c.n + 7) / 8, 0);
    for (size_t i = 0; i < c.n; ++i)
      if (!same(c.vals[i], k.base[i])) bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    w.out.append(reinterpret_cast<const char*>(bits.data()), bits.size());
    for (size_t i = 0; i < c.n; ++i)
      if (bits[i / 8] & (1u << (i % 8))) write_val(w, c.vals[i]);
  }
}

// Fields of one entity from its kind's layout: the values that differ, else
// the kind's first values; each held to the range its use needs.
class LoadLayout : public FieldVisitor {
 public:
  LoadLayout(KindLayout& k, const Val* diffs, const uint32_t* diff_fields, size_t ndiffs)
      : k_(k), diffs_(diffs), diff_fields_(diff_fields), ndiffs_(ndiffs) {}
  void begin_part(bool own) {
    i_ = 0;
    own_ = own;
    remember();
  }
  void field(const char* name, double& v) override { field(name, v, kAnyNumber); }
  void field(const char* name, double& v, Range r) override {
    if (const Val* x = find(name, 0)) v = kAnyNumber.clamp(r.clamp(x->num));
  }
  void field(const char* name, std::string& v) override {
    if (const Val* x = find(name, 1)) v = x->text;
  }
  void field(const char* name, std::vector<double>& v) override {
    const Val* x = find(name, 2);
    if (!x) return;
    v = x->list;
    for (double& d : v) d = kAnyNumber.clamp(d);
  }

 private:
  // Called for every field of every entity: kept small, with the kind's
  // tables at hand.
  const Val* find(const char* name, uint8_t tag) {
    const size_t visit = i_++;
    // The same field as the kind's first entity visited here (the same name
    // text), else worked out by name.
    const int f = visit < nmap_ && seen_[visit] == name ? map_[visit] : look_up(name, visit);
    if (f < 0 || tags_[f] != tag) return nullptr;
    // Differing fields come in layout order, as the game visits them: the
    // search only moves forward, and starts over for a field visited out of
    // that order.
    const auto uf = static_cast<uint32_t>(f);
    if (uf < last_) d_ = 0;
    last_ = uf;
    while (d_ < ndiffs_ && diff_fields_[d_] < uf) ++d_;
    if (d_ < ndiffs_ && diff_fields_[d_] == uf) return &diffs_[d_];
    return &base_[uf];
  }
  // The kind's first entity records what it visits where; a later one that
  // visits something else there is looked up by name.
  [[gnu::noinline]] int look_up(const char* name, size_t visit) {
    const size_t lo = own_ ? k_.nshared : 0, hi = own_ ? k_.names.size() : k_.nshared;
    int f = -1;
    for (size_t j = lo; j < hi && f < 0; ++j)
      if (k_.names[j] == name) f = static_cast<int>(j);
    if (!k_.mapped && visit == k_.map[own_].size()) {
      k_.map[own_].push_back(f);
      k_.seen[own_].push_back(name);
      remember();
    }
    return f;
  }
  void remember() {
    map_ = k_.map[own_].data();
    seen_ = k_.seen[own_].data();
    nmap_ = k_.mapped ? k_.map[own_].size() : 0;
    tags_ = k_.tags.data();
    base_ = k_.base.data();
  }
  KindLayout& k_;
  const Val* diffs_;
  const uint32_t* diff_fields_;
  size_t ndiffs_, i_ = 0, d_ = 0;
  uint32_t last_ = 0;  // the field found last
  bool own_ = false;
  const int* map_ = nullptr;
  const char* const* seen_ = nullptr;
  size_t nmap_ = 0;
  const uint8_t* tags_ = nullptr;
  const Val* base_ = nullptr;
};

// The order and widths here are the file format; read_type must take the same fields in the same
// order.
void write_type(Writer& w, const ParticleType& t) {
  w.u32(static_cast<uint32_t>(t.shape));
  for (double d : {t.size_min, t.size_max, t.size_incr, t.size_wiggle, t.scale_x, t.scale_y}) w.f64(d);
  for (Colour c : t.colour) w.f64(static_cast<double>(c));
  for (double a : t.alpha) w.f64(a);
  for (double d : {t.speed_min, t.speed_max, t.speed_incr, t.dir_min, t.dir_max, t.dir_incr, t.orient_min,
                   t.orient_max, t.gravity, t.gravity_dir})
    w.f64(d);
  w.u8(t.orient_relative);
  w.u8(t.additive);
  w.u8(t.free_);
  w.i64(t.life_min);
  w.i64(t.life_max);
}

ParticleType read_type(Reader& r) {
  ParticleType t;
  // A shape outside the known ones is moved to the nearest valid value, not refused.
  t.shape = bounded_int(r.u32(), 0, PS_COUNT - 1);
  for (double* d : {&t.size_min, &t.size_max, &t.size_incr, &t.size_wiggle, &t.scale_x, &t.scale_y}) *d = r.f64();
  for (Colour& c : t.colour) c = clamp_to<Colour>(r.f64());
  for (double& a : t.alpha) a = r.f64();
  for (double* d : {&t.speed_min, &t.speed_max, &t.speed_incr, &t.dir_min, &t.dir_max, &t.dir_incr, &t.orient_min,
                    &t.orient_max, &t.gravity, &t.gravity_dir})
    *d = r.f64();
  t.orient_relative = r.u8() != 0;
  t.additive = r.u8() != 0;
  t.free_ = r.u8() != 0;
  t.life_min = bounded_int(r.i64(), 0, static_cast<int>(kMaxLife));
  t.life_max = bounded_int(r.i64(), 0, static_cast<int>(kMaxLife));
  bound(t);
  return t;
}

struct SavedEntity {
  const KindInfo* kind = nullptr;
  int64_t id = 0;
  bool active = true;
  int layout = -1;  // its kind's layout, else its fields are stored by name
  // With a layout: where its differing values start in the payload (they are
  // checked while parsing and read again as the entity is made, rather than
  // kept). Else: its place in Parsed::by_name.
  uint32_t at = 0;
};

// An entity's fields by name (version 1, or an entity off its kind's layout).
struct ByName {
  FieldMap shared, own;
};

// Refuses an id seen before. Ids are saved in creation order and so nearly
// always rise: a rising id needs no lookup, and the set of ids is built only
// once one does not.
class IdCheck {
 public:
  bool fresh(int64_t id, const std::vector<SavedEntity>& before);

 private:
  int64_t highest_ = 0;
  bool rising_ = true;
  std::unordered_set<int64_t> seen_;
};

bool IdCheck::fresh(int64_t id, const std::vector<SavedEntity>& before) {
  if (rising_ && id > highest_) {
    highest_ = id;
    return true;
  }
  if (rising_) {
    rising_ = false;
    seen_.reserve(before.size() * 2);
    for (const SavedEntity& e : before) seen_.insert(e.id);
  }
  return seen_.insert(id).second;
}

struct SavedSound {
  std::string name;
  int64_t remaining = 0;
  bool loop = false;
};

struct Parsed {
  int scene = -1;
  double scene_w = 0, scene_h = 0, frame_rate = 50, background = 0, gui_w = 0, gui_h = 0;
  int64_t scene_frame = 0, next_id = 1;
  View view;
  uint64_t rng[2] = {0, 0};
  FieldMap state;
  std::map<std::string, Path> paths;
  std::string_view payload;  // the bytes parsed, which outlive the parse
  std::vector<SavedEntity> entities;
  std::vector<ByName> by_name;
  std::vector<KindLayout> layouts;
  std::vector<ParticleType> types;
  std::vector<ParticleSystem> systems;
  int effect_above = -1, effect_below = -1;
  uint64_t prng[2] = {0, 0};
  std::vector<SavedSound> sounds;
  std::vector<VirtualKey> vkeys;
};

bool parse_entities(Reader& r, Parsed& p, std::string& error) {
  const uint32_t nkinds = r.var_count(6);
  for (uint32_t i = 0; i < nkinds && r.ok; ++i) {
    KindLayout k;
    std::string kind = r.str();
    k.kind = Kinds::get().find(kind);
    if (r.ok && !k.kind) {
      error = "snapshot holds an unknown kind: " + kind;
      return false;
    }
    k.nshared = r.var_count(0);
    const uint32_t n = r.var_count(6);
    if (k.nshared > n) r.ok = false;
    k.names.reserve(n);
    k.tags.reserve(n);
    k.base.reserve(n);
    for (uint32_t j = 0; j < n && r.ok; ++j) {
      k.names.push_back(r.str());
      k.tags.push_back(r.u8());
      if (k.tags.back() > 2) r.ok = false;
      k.base.emplace_back();
      read_val(r, k.tags.back(), k.base.back());
    }
    p.layouts.push_back(std::move(k));
  }
  const uint32_t nent = r.var_count(3);
  if (nent > kMaxEntities) {
    error = "snapshot holds " + std::to_string(nent) + " entities, more than the " + std::to_string(kMaxEntities) +
            " a scene may have";
    return false;
  }
  p.entities.reserve(nent);
  int64_t id = 0;
  IdCheck ids;
  Diffs diffs;
  for (uint32_t i = 0; i < nent && r.ok; ++i) {
    SavedEntity e;
    const uint64_t slot = r.var();
    if (slot >= p.layouts.size()) {
      r.ok = false;
      break;
    }
    const uint64_t z = r.var();
    // Unsigned sums: a damaged file may hold any difference.
    id = static_cast<int64_t>(static_cast<uint64_t>(id) + ((z >> 1) ^ (~(z & 1) + 1)));
    e.id = id;
    const uint8_t flags = r.u8();
    e.active = (flags & 1) != 0;
    e.kind = p.layouts[slot].kind;
    if (flags & ~3u) r.ok = false;
    if (flags & 2) {
      e.at = static_cast<uint32_t>(p.by_name.size());
      ByName& b = p.by_name.emplace_back();
      read_fields(r, b.shared);
      read_fields(r, b.own);
    } else {
      e.layout = static_cast<int>(slot);
      e.at = static_cast<uint32_t>(r.pos());
      diffs.read(r, p.layouts[slot].tags);
    }
    if (e.id <= 0 || e.id >= p.next_id || !ids.fresh(e.id, p.entities)) r.ok = false;
    p.entities.push_back(e);
  }
  return true;
}

bool parse(const World& w, std::string_view bytes, Parsed& p, std::string& error) {
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    error = "not a snapshot file";
    return false;
  }
  Reader head(bytes.substr(4, 12));
  uint32_t version = head.u32();
  uint64_t len = head.raw<uint64_t>();
  if (version < kOldestVersion || version > kVersion) {
    error = "snapshot version " + std::to_string(version) + " is not supported";
    return false;
  }
  if (len != bytes.size() - 24) {
    error = "snapshot is truncated";
    return false;
  }
  std::string_view payload = bytes.substr(16, len);
  p.payload = payload;
  Reader tail(bytes.substr(16 + len));
  bool sum_ok = tail.raw<uint64_t>() == checksum(payload, version);
#ifdef ZANTREL_FUZZING
  sum_ok = true;  // let the fuzzer reach the parser behind the checksum
#endif
  if (!sum_ok) {
    error = "snapshot checksum does not match";
    return false;
  }
  Reader r(payload);
  std::string scene = r.str();
  p.scene = w.scene_index(scene);
  if (r.ok && p.scene < 0) {
    error = "snapshot names an unknown scene: " + scene;
    return false;
  }
  p.scene_w = r.f64();
  p.scene_h = r.f64();
  p.scene_frame = r.i64();
  p.frame_rate = r.f64();
  p.background = r.f64();
  p.view.x = r.f64();
  p.view.y = r.f64();
  p.view.width = r.f64();
  p.view.height = r.f64();
  p.view.angle = r.f64();
  p.gui_w = r.f64();
  p.gui_h = r.f64();
  p.rng[0] = r.raw<uint64_t>();
  p.rng[1] = r.raw<uint64_t>();
  for (double d : {p.scene_w, p.scene_h, p.frame_rate, p.background, p.view.x, p.view.y, p.view.width, p.view.height,
                   p.view.angle, p.gui_w, p.gui_h})
    if (!std::isfinite(d)) r.ok = false;
  p.scene_w = kSceneSize.clamp(p.scene_w);
  p.scene_h = kSceneSize.clamp(p.scene_h);
  p.frame_rate = kFrameRate.clamp(p.frame_rate);
  p.background = kColourRange.clamp(p.background);
  bound(p.view);
  p.gui_w = Range{0, kViewSize.hi}.clamp(p.gui_w);
  p.gui_h = Range{0, kViewSize.hi}.clamp(p.gui_h);
  read_fields(r, p.state);
  uint32_t npaths = r.count(9);
  for (uint32_t i = 0; i < npaths && r.ok; ++i) {
    std::string name = r.str();
    Path path;
    path.closed = r.u8() != 0;
    uint32_t n = r.count(16);
    if (n > kMaxPathPoints) {
      error = "snapshot has a path of more than " + std::to_string(kMaxPathPoints) + " points";
      return false;
    }
    for (uint32_t j = 0; j < n; ++j) {
      double x = r.f64(), y = r.f64();
      if (!std::isfinite(x) || !std::isfinite(y)) r.ok = false;
      path.points.push_back({x, y});
    }
    bound(path);
    p.paths[name] = std::move(path);
  }
  p.next_id = r.i64();
  // Counters that keep counting must not overflow.
  if (p.next_id < 1 || p.next_id > kMaxCounter) r.ok = false;
  p.scene_frame = std::clamp<int64_t>(p.scene_frame, 0, kMaxCounter);
  if (version >= 2) {
    if (!parse_entities(r, p, error)) return false;
  } else {
  uint32_t nent = r.count(17);
  if (nent > kMaxEntities) {
    error = "snapshot holds " + std::to_string(nent) + " entities, more than the " + std::to_string(kMaxEntities) +
            " a scene may have";
    return false;
  }
  IdCheck ids;
  for (uint32_t i = 0; i < nent && r.ok; ++i) {
    SavedEntity e;
    std::string kind = r.str();
    e.kind = Kinds::get().find(kind);
    if (r.ok && !e.kind) {
      error = "snapshot holds an unknown kind: " + kind;
      return false;
    }
    e.id = r.i64();
    e.active = r.u8() != 0;
    e.at = static_cast<uint32_t>(p.by_name.size());
    ByName& b = p.by_name.emplace_back();
    read_fields(r, b.shared);
    read_fields(r, b.own);
    if (e.id <= 0 || e.id >= p.next_id || !ids.fresh(e.id, p.entities)) r.ok = false;
    p.entities.push_back(e);
  }
  }
  uint32_t ntypes = r.count(100);
  if (ntypes > kMaxParticleTypes) {
    error = "snapshot holds more than " + std::to_string(kMaxParticleTypes) + " particle types";
    return false;
  }
  for (uint32_t i = 0; i < ntypes && r.ok; ++i) p.types.push_back(read_type(r));
  uint32_t nsys = r.count(15);
  if (nsys > kMaxParticleSystems) {
    error = "snapshot holds more than " + std::to_string(kMaxParticleSystems) + " particle systems";
    return false;
  }
  size_t total_particles = 0;
  for (uint32_t i = 0; i < nsys && r.ok; ++i) {
    ParticleSystem s;
    s.in_use = r.u8() != 0;
    s.depth = r.f64();
    s.draw_below = r.u8() != 0;
    s.released = r.u8() != 0;
    uint32_t n = r.count(9 * 8 + 3 * 8);
    total_particles += n;
    if (total_particles > kMaxParticles) {
      error = "snapshot holds more than " + std::to_string(kMaxParticles) + " particles";
      return false;
    }
    if (!std::isfinite(s.depth)) r.ok = false;
    s.depth = kAnyNumber.clamp(s.depth);
    s.particles.reserve(n);
    for (uint32_t j = 0; j < n && r.ok; ++j) {
      Particle q{};
      for (double* d : {&q.x, &q.y, &q.speed, &q.dir, &q.size, &q.orient, &q.gravity_speed_x, &q.gravity_speed_y,
                        &q.wiggle_phase})
        *d = r.f64();
      for (double d : {q.x, q.y, q.speed, q.dir, q.size, q.orient, q.gravity_speed_x, q.gravity_speed_y,
                       q.wiggle_phase})
        if (!std::isfinite(d)) r.ok = false;
      q.type = bounded_int(r.i64(), -1, static_cast<int>(kMaxParticleTypes));
      q.life = bounded_int(r.i64(), 0, static_cast<int>(kMaxLife));
      q.age = bounded_int(r.i64(), 0, static_cast<int>(kMaxLife));
      if (!bound(q, p.types.size())) r.ok = false;
      s.particles.push_back(q);
    }
    p.systems.push_back(std::move(s));
  }
  p.effect_above = bound_system_index(r.i64(), p.systems.size());
  p.effect_below = bound_system_index(r.i64(), p.systems.size());
  p.prng[0] = r.raw<uint64_t>();
  p.prng[1] = r.raw<uint64_t>();
  uint32_t nsnd = r.count(13);
  for (uint32_t i = 0; i < nsnd && r.ok; ++i) {
    SavedSound s;
    s.name = r.str();
    s.remaining = std::clamp<int64_t>(r.i64(), 0, kMaxLife);  // frames left to play
    s.loop = r.u8() != 0;
    p.sounds.push_back(std::move(s));
  }
  uint32_t nvk = r.count(36);
  for (uint32_t i = 0; i < nvk && r.ok; ++i) {
    VirtualKey k{};
    k.key = static_cast<Key>(bounded_int(r.u32(), K_NONE, K_COUNT));
    k.x = r.f64();
    k.y = r.f64();
    k.w = r.f64();
    k.h = r.f64();
    for (double d : {k.x, k.y, k.w, k.h})
      if (!std::isfinite(d)) r.ok = false;
    bound(k);
    p.vkeys.push_back(k);
  }
  if (!r.ok || !r.done()) {
    error = "snapshot is damaged";
    return false;
  }
  return true;
}

}  // namespace

std::string World::snapshot_bytes() {
  Writer w;
  w.str(scene_name_);
  w.f64(scene_w_);
  w.f64(scene_h_);
  w.i64(scene_frame);
  w.f64(frame_rate);
  w.f64(static_cast<double>(background));
  for (double d : {view.x, view.y, view.width, view.height, view.angle, gui_width, gui_height}) w.f64(d);
  w.raw(rng.state[0]);
  w.raw(rng.state[1]);
  write_fields(w, game_state, nullptr, false);
  w.u32(static_cast<uint32_t>(paths_.size()));
  for (const auto& [name, path] : paths_) {
    w.str(name);
    w.u8(path.closed);
    w.u32(static_cast<uint32_t>(path.points.size()));
    for (auto [x, y] : path.points) {
      w.f64(x);
      w.f64(y);
    }
  }
  w.i64(next_id_);
  write_entities(w, order_);
  w.u32(static_cast<uint32_t>(particles.types_.size()));
  for (const auto& t : particles.types_) write_type(w, t);
  w.u32(static_cast<uint32_t>(particles.systems_.size()));
  for (const auto& s : particles.systems_) {
    w.u8(s.in_use);
    w.f64(s.depth);
    w.u8(s.draw_below);
    w.u8(s.released);
    w.u32(static_cast<uint32_t>(s.particles.size()));
    for (const Particle& q : s.particles) {
      for (double d : {q.x, q.y, q.speed, q.dir, q.size, q.orient, q.gravity_speed_x, q.gravity_speed_y,
                       q.wiggle_phase})
        w.f64(d);
      w.i64(q.type);
      w.i64(q.life);
      w.i64(q.age);
    }
  }
  w.i64(particles.effect_above);
  w.i64(particles.effect_below);
  w.raw(particles.rng.state[0]);
  w.raw(particles.rng.state[1]);
  w.u32(static_cast<uint32_t>(playing_.size()));
  for (const Playing& p : playing_) {
    const SoundDef* d = sound_def(p.sound);
    w.str(d ? d->name : "");
    w.i64(std::max<int64_t>(0, p.until - frame_count));  // a looping sound may be past its first length
    w.u8(p.loop);
  }
  w.u32(static_cast<uint32_t>(virtual_keys.size()));
  for (const VirtualKey& k : virtual_keys) {
    w.u32(static_cast<uint32_t>(k.key));
    for (double d : {k.x, k.y, k.w, k.h}) w.f64(d);
  }
  Writer file;
  file.out.append(kMagic, 4);
  file.u32(kVersion);
  file.raw(static_cast<uint64_t>(w.out.size()));
  file.out += w.out;
  file.raw(checksum(w.out, kVersion));
  return file.out;
}

bool World::restore_snapshot_bytes(const std::string& bytes, std::string* error) {
  Parsed p;
  std::string err;
  if (!parse(*this, bytes, p, err)) {
    if (error) *error = err;
    return false;
  }
  // Everything now goes, persistent entities too: the snapshot holds them.
  for (Entity* e : order_) {
    e->alive = false;
    ++dead_;
  }
  by_id_.clear();
  compact();
  const SceneDef& def = scenes_[static_cast<size_t>(p.scene)];
  const std::string from = scene_name_;
  scene_index_ = p.scene;
  scene_name_ = def.name;
  scene_w_ = p.scene_w;
  scene_h_ = p.scene_h;
  scene_frame = p.scene_frame;
  scene_changed_this_frame_ = true;
  frame_rate = p.frame_rate;
  background = clamp_to<Colour>(p.background);
  view = p.view;
  gui_width = p.gui_w;
  gui_height = p.gui_h;
  rng.state[0] = p.rng[0];
  rng.state[1] = p.rng[1];
  if (game_state) {
    LoadFields lf(p.state);
    game_state->visit_fields(lf);
  }
  paths_ = p.paths;
  quiet_create_ = true;
  by_id_.reserve(p.entities.size());
  Diffs diffs;
  for (SavedEntity& s : p.entities) {
    next_id_ = s.id;  // made under its saved id
    Entity* e = create_of(s.kind, 0, 0, false);
    e->active = s.active;
    if (s.layout >= 0) {
      KindLayout& k = p.layouts[static_cast<size_t>(s.layout)];
      Reader r(p.payload, s.at);
      diffs.read(r, k.tags);  // as checked by the parse
      LoadLayout l(k, diffs.vals.data(), diffs.fields.data(), diffs.n);
      l.begin_part(false);
      e->visit_shared(l);
      l.begin_part(true);
      e->visit_fields(l);
      k.mapped = true;
      continue;
    }
    const ByName& b = p.by_name[s.at];
    LoadFields shared(b.shared), own(b.own);
    e->visit_shared(shared);
    e->visit_fields(own);
  }
  quiet_create_ = false;
  next_id_ = p.next_id;
  particles.types_ = std::move(p.types);
  particles.systems_ = std::move(p.systems);
  particles.effect_above = p.effect_above;
  particles.effect_below = p.effect_below;
  particles.rng.state[0] = p.prng[0];
  particles.rng.state[1] = p.prng[1];
  playing_.clear();
  platform->sound_stop_all();
  for (const SavedSound& s : p.sounds) {
    int idx = sound_index(s.name);
    if (idx < 0) continue;
    // Each sound goes on from where it was when the snapshot was taken, so
    // what is heard ends when the model says it does.
    const int64_t length = sound_frame(idx);
    // (Nothing left: a loop saved past its first round by an older game, whose
    // place is unknown; it starts over.)
    const int64_t left = s.remaining <= 0 ? length : std::min<int64_t>(s.remaining, length);
    playing_.push_back({idx, frame_count + left, s.loop});
    platform->sound_play_from(idx, s.loop, static_cast<double>(length - left) / frame_rate);
  }
  // Keys an on-screen button held down let go, so none stays stuck.
  for (size_t i = 0; i < vk_down_.size() && i < virtual_keys.size(); ++i)
    if (vk_down_[i]) input.key_up(virtual_keys[i].key);
  virtual_keys = std::move(p.vkeys);
  vk_down_.clear();
  pending_ = {};
  index_dirty_ = true;
  trace_event("scene", {{"from", from}, {"to", scene_name_}, {"how", std::string("load")}});
  return true;
}

namespace {
// A world grown past what a snapshot may hold is not saved: the file could
// not be loaded back.
bool fits_in_snapshot(const World& w) {
  // Tests the same limits as parse. Dead entities are not counted, since write_entities leaves
  // them out.
  size_t alive = 0, particles = 0;
  for (const Entity* e : w.entities()) alive += e->alive;
  for (const ParticleSystem& s : w.particles.systems_) particles += s.particles.size();
  size_t longest_path = 0;
  for (const auto& [name, path] : w.paths_) longest_path = std::max(longest_path, path.points.size());
  return alive <= kMaxEntities && particles <= kMaxParticles && w.particles.types_.size() <= kMaxParticleTypes &&
         w.particles.systems_.size() <= kMaxParticleSystems && longest_path <= kMaxPathPoints;
}
}  // namespace

bool World::save_snapshot(const std::string& file) {
  bool ok = is_plain_file_name(file) && fits_in_snapshot(*this) && write_save_file(file, snapshot_bytes());
  trace_event("snapshot", {{"action", std::string("save")}, {"file", file}, {"ok", ok}});
  return ok;
}

bool World::save_snapshot_in_background(const std::string& file) {
  if (memory_saves_) return save_snapshot(file);  // no disk to wait for
  // The path made here, not by save_path, which would wait for the last one.
  const std::string path = is_plain_file_name(file) ? save_dir + "/" + file : std::string();
  bool ok = !path.empty() && fits_in_snapshot(*this) && SaveArea(save_dir, &save_report_).make_folder(".") &&
            may_write_over(path);
  if (ok) {
    if (!save_writer_) save_writer_ = std::make_unique<SaveWriter>(save_write_, &save_report_);
    save_writer_->put(path, snapshot_bytes());
  }
  trace_event("snapshot", {{"action", std::string("save")}, {"file", file}, {"ok", ok}});
  return ok;
}

bool World::load_snapshot(const std::string& file) {
  std::optional<std::string> bytes = read_save_file(file, kMaxSnapshot);
  Parsed p;
  std::string err;
  bool ok = bytes && parse(*this, *bytes, p, err);
  trace_event("snapshot", {{"action", std::string("load")}, {"file", file}, {"ok", ok}});
  if (ok) pending_ = {Pending::Load, -1, std::move(*bytes)};
  return ok;
}

bool World::load_snapshot_bytes(std::string bytes) {
  Parsed p;
  std::string err;
  if (!parse(*this, bytes, p, err)) return false;
  pending_ = {Pending::Load, -1, std::move(bytes)};
  return true;
}

std::optional<World::SnapshotContents> World::peek_snapshot(const std::string& file) const {
  std::optional<std::string> bytes = read_save_file(file, kMaxSnapshot);
  Parsed p;
  std::string err;
  if (!bytes || !parse(*this, *bytes, p, err)) return std::nullopt;
  SnapshotContents out;
  out.scene = scenes_[static_cast<size_t>(p.scene)].name;
  Diffs diffs;
  for (const SavedEntity& s : p.entities) {
    SnapshotEntity e;
    e.kind = s.kind ? s.kind->name : std::string();
    auto number = [](const FieldMap& m, const char* name) {
      auto it = m.find(name);
      return it != m.end() && it->second.tag == 0 ? it->second.num : 0.0;
    };
    if (s.layout >= 0) {
      // A compact entity: its kind's first values, then what differs.
      const KindLayout& k = p.layouts[static_cast<size_t>(s.layout)];
      std::vector<const Val*> vals;
      for (const Val& v : k.base) vals.push_back(&v);
      Reader r(p.payload, s.at);
      diffs.read(r, k.tags);
      for (size_t d = 0; d < diffs.n; ++d) vals[diffs.fields[d]] = &diffs.vals[d];
      for (size_t f = 0; f < k.names.size(); ++f) {
        if (vals[f]->tag != 0) continue;
        if (f >= k.nshared) e.numbers[k.names[f]] = vals[f]->num;
        else if (k.names[f] == "x") e.x = vals[f]->num;
        else if (k.names[f] == "y") e.y = vals[f]->num;
      }
      out.entities.push_back(std::move(e));
      continue;
    }
    const ByName& b = p.by_name[s.at];
    e.x = number(b.shared, "x");
    e.y = number(b.shared, "y");
    for (const auto& [name, v] : b.own)
      if (v.tag == 0) e.numbers[name] = v.num;
    out.entities.push_back(std::move(e));
  }
  return out;
}

}  // namespace zt
