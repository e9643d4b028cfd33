// FormQueryData.
#include "lumora/editor/form_query_data.h"

#include "lumora/editor/form_lumora_layout.h"

namespace lumora::editor {

namespace {
platform::forms::UserForm& Built(platform::forms::UserForm& form) {
  BuildFormQueryDataLayout(form);
  return form;
}
}  // namespace

// form_ is declared before list_, so it already exists when Built fills it and list_ is bound to
// its ListBoxQueryData.
FormQueryData::FormQueryData()
    : list_(Built(form_).Get<platform::forms::ListBox>("ListBoxQueryData")) {}

}  // namespace lumora::editor
