#pragma once

namespace vantorel {

// How a sign-in with an Apple identity ended.
enum class AppleSignInOutcome {
    signedIn,            // accepted; the session holds the new tokens
    needsNewAccountStep, // a new account needs the user's consent first ("terms_required"); no problem recorded
    failed,              // the session has published a SignInProblem
};

} // namespace vantorel
