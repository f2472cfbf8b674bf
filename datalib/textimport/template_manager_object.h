// TemplateManager: the COM class behind ITemplateManager. Each template is a name and a Base
// collection; the list starts with "None" once templates were read.
#pragma once

#include <string>
#include <vector>

#include "base/collection.h"
#include "com/object.h"
#include "tessaronlib/template_manager.h"

namespace tessaronlib {

class TemplateManager : public DualObject<TemplateManager, ITemplateManager> {
 public:
  HRESULT get_TemplateCount(LONG* out) override;
  HRESULT ReadTemplates(const std::string& path, VARIANT_BOOL* result) override;
  HRESULT WriteTemplates(const std::string& path, VARIANT_BOOL* result) override;
  HRESULT get_LastError(std::string* out) override;
  HRESULT get_TemplateSettings(const Variant& index, IDispatch** out) override;
  HRESULT put_TemplateSettings(const Variant& index, IDispatch* settings) override;
  HRESULT GetTemplateType(const Variant& index, const std::string& type,
                          VARIANT_BOOL* result) override;
  HRESULT get_TemplateName(LONG position, std::string* out) override;
  HRESULT put_TemplateName(LONG position, const std::string& name) override;
  HRESULT AddTemplate(const std::string& name, IDispatch* settings, VARIANT_BOOL* result) override;

 private:
  struct Template {
    std::string name;
    ComPtr<ICollection> settings;
  };

  // The position `index` chooses, or -1.
  long Find(const Variant& index) const;
  // The position of the first template named `name` ignoring ASCII case, or -1.
  long Named(const std::string& name) const;
  // Whether `name` may name template `position` (-1 for a new one); sets LastError if not.
  bool Acceptable(const std::string& name, long position);

  std::vector<Template> templates_;
  std::string folder_;
  std::string last_error_;
};

}  // namespace tessaronlib
