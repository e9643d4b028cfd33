// FormQueryData: the preview form of a query's first rows; its list is filled by the query
// preview.
#pragma once

#include "platform/forms/list_box.h"
#include "platform/forms/user_form.h"

namespace lumora::editor {

class FormQueryData {
 public:
  FormQueryData();
  platform::forms::UserForm& Form() { return form_; }
  // The list that fills the client area: the preview sets its columns and rows.
  platform::forms::ListBox& ListBoxQueryData() { return list_; }

 private:
  platform::forms::UserForm form_{"FormQueryData"};
  platform::forms::ListBox& list_;
};

}  // namespace lumora::editor
