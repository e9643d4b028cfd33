// The control tree of the configuration form FormLumora and of the preview form
// FormQueryData: names, kinds, captions, tooltips, fixed properties and geometry.
#pragma once

#include "platform/forms/user_form.h"

namespace lumora::editor {

// The form's caption, product name and version.
inline constexpr const char* kFormLumoraCaption = "Lumora v0.5 beta";

// Fills `form` (empty, named FormLumora) with every control of the configuration form, in
// Tahoma 8.25 pt with the Cyrillic character set. No handler is installed and no list is
// filled; the pages show their first page, MultiPageMain its second.
void BuildFormLumoraLayout(platform::forms::UserForm& form);

// Fills `form` (empty, named FormQueryData) with the preview list ListBoxQueryData.
void BuildFormQueryDataLayout(platform::forms::UserForm& form);

}  // namespace lumora::editor
