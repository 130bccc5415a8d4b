#pragma once
// A module whose vendor must hear the consent decision. `status` is true when the user
// consented or consent is not required.
namespace Velunor {

class GDPRPrivacyModule {
 public:
  virtual ~GDPRPrivacyModule() = default;
  virtual void SetPrivacyStatus(bool status) = 0;
};

}  // namespace Velunor
