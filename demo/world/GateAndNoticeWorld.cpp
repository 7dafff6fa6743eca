// The maker's version gate (the installed version may log in) and notice service (a welcome
// notice, shown once per version).
#include "DemoWorld.h"
#include "FakeNoticeService.h"
#include "FakeVersionGate.h"

#include <nlohmann/json.hpp>

namespace demo {

void serveGateAndNotice(DemoWorld&) {
    testkit::FakeVersionGate::shared().setAnswer("1");
    nlohmann::json notice = {
        {"show", true},
        {"show_once", true},
        {"code", "bienvenida"},
        {"message", "Bienvenido a la demo de Trevanto: todo lo que ves lo sirve un programa de este equipo."},
        {"url", ""}};
    testkit::FakeNoticeService::shared().setAnswer(notice.dump());
}

}  // namespace demo
