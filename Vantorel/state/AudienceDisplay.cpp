#include "state/AudienceDisplay.h"

namespace vantorel {

namespace {
AudienceDisplay*& installed() {
    static AudienceDisplay* display = nullptr;
    return display;
}
} // namespace

AudienceDisplay& AudienceDisplay::shared() {
    static AudienceDisplay none;
    AudienceDisplay* display = installed();
    return display != nullptr ? *display : none;
}

void AudienceDisplay::setShared(AudienceDisplay* display) { installed() = display; }

} // namespace vantorel
