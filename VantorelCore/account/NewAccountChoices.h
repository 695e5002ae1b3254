#pragma once

namespace vantorel {

// What the user chose on the new-account step of an Apple sign-in; sending it also accepts the terms.
struct NewAccountChoices {
    bool marketingEmails = false;

    bool operator==(const NewAccountChoices&) const = default;
};

} // namespace vantorel
