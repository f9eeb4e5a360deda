/*
 * Keeps a single hook set that each install replaces as a whole.
 */
#include "gui/list_hooks.h"

namespace gui {
namespace {
ListGadgetHooks list_hooks;
}

void SetListGadgetHooks(const ListGadgetHooks& hooks) { list_hooks = hooks; }
const ListGadgetHooks& ListHooks() { return list_hooks; }

}  // namespace gui
