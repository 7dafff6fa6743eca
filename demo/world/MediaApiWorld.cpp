// The demo media API: starts empty and, like the maker's, learns every title, episode and
// link the app posts after reading a page of the site.
#include "DemoWorld.h"
#include "FakeMediaApi.h"

namespace demo {

void serveMediaApi(DemoWorld&) { testkit::FakeMediaApi::shared().server().setRecording(false); }

}  // namespace demo
