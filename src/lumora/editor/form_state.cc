// FormState is a plain state holder; this unit anchors the lumora_editor library.
#include "lumora/editor/form_state.h"
