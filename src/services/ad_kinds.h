// The advert kinds: `banner` starts the advertising service once (it stands in
// a scene of the start-up chain, before any death can roll for an advert);
// `mostrainter` makes the advert roll when it is created.
#pragma once
#include "runtime/entity.h"

namespace zt {

class banner : public Entity {
 public:
  void on_create() override;
};

class mostrainter : public Entity {
 public:
  int kkk = 0;  // the advert roll, 0 to 9
  void on_create() override;
  void visit_fields(FieldVisitor& v) override { v.field("kkk", kkk); }
};

void register_ad_kinds();

}  // namespace zt
