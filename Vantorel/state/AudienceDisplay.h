#pragma once

namespace vantorel {

class AnglePlayer;

// What the screen states need of the shared audience display: which player it shows and for whom
// it presents. The display itself is built with the playbook window; until then nothing is shown.
class AudienceDisplay {
public:
    virtual ~AudienceDisplay() = default;
    virtual AnglePlayer* currentPlayer() const { return nullptr; }
    virtual bool isPresenting(const void* /*owner*/) const { return false; }
    virtual void stopPresenting() {}

    // The application's display; never null.
    static AudienceDisplay& shared();
    // Replaces it (tests, and the display once it exists); null restores the empty one.
    static void setShared(AudienceDisplay* display);
};

} // namespace vantorel
