// Every hook record that a lower layer calls and the application fills is
// wired here, in one place, so that what reaches upward can be read at a
// glance. The spine installs them once, before start-up opens anything.
#pragma once

namespace app {

void InstallScreenHooks();

}  // namespace app
