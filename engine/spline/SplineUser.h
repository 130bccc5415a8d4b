#pragma once
// Base of the components that work along a SplineComputer. The spline is the one assigned
// (content "spline": an object id, or setSpline) or, when none was ever assigned, a
// SplineComputer on the user's own object. setSpline(nullptr) detaches for good.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/spline/SplineComputer.h"

namespace engine::spline {

class SplineUser : public Component {
 public:
  SplineComputer* spline() const;
  void setSpline(SplineComputer* spline);

 protected:
  // Called by setSpline after the spline changed (not while content is read).
  virtual void onSplineChanged() {}
  template <class T>
  static void SplineField(content::Fields<T>& f) {
    f.custom("spline", false, [](T& user, const content::Json& j, content::ReadContext& ctx) {
      Handle<SplineComputer> h;
      content::ReadValue(j, h, ctx);
      user.assignSpline(h.get());
    });
  }
  void assignSpline(SplineComputer* spline);

 private:
  mutable Handle<SplineComputer> spline_;
  bool assigned_ = false;
};

}  // namespace engine::spline
