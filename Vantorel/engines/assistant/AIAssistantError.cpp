/*
 * Turns failures of assistant requests into text for the user. An AIAssistantError is made by one
 * of three factory functions and keeps its kind, a text key and, for a failed tool round, the
 * cause. Its message looks up the key, or for a failed round asks assistantFailureMessage, which
 * chooses the text by the type of the exception.
 */
#include "engines/assistant/AIAssistantError.h"

#include "account/ServiceErrorMessage.h"
#include "support/ServiceAPIError.h"
#include "services/AppLanguage.h"
#include "support/ServiceResponse.h"

namespace vantorel {

namespace {

// These texts double as the keys given to AppLanguage::lookup, so rewording one also changes its
// key.
constexpr const char* kNoAnswer = "That needed more lookups than one turn allows — try asking it in smaller parts.";
constexpr const char* kNoToolRunner =
    "The assistant couldn't reach this analysis's data. Reopen the chat and try again.";
constexpr const char* kBadResponse = "The web service sent an answer that could not be read.";
constexpr const char* kUnreachable = "The web service could not be reached. Check the connection and try again.";

std::string englishText(const std::exception_ptr& failure) {
    try {
        // Rethrowing a null pointer is undefined, so null skips the throw and ends at the fallback
        // text.
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
    }
    return "unknown failure";
}

} // namespace

AIAssistantError::AIAssistantError(Kind kind, std::string key, std::vector<std::string> arguments,
                                   std::exception_ptr underlying)
    : LocalizedFailure(std::move(key), std::move(arguments)), kind_(kind), underlying_(std::move(underlying)) {}

AIAssistantError AIAssistantError::afterLookup(std::exception_ptr underlying) {
    // Read before the next statement moves `underlying` away; within one call the order of the
    // arguments would not be certain.
    const std::string english = englishText(underlying);
    return AIAssistantError(Kind::afterLookup, "%@", {english}, std::move(underlying));
}

AIAssistantError AIAssistantError::noAnswer() { return AIAssistantError(Kind::noAnswer, kNoAnswer, {}, nullptr); }

AIAssistantError AIAssistantError::noToolRunner() {
    return AIAssistantError(Kind::noToolRunner, kNoToolRunner, {}, nullptr);
}

std::string AIAssistantError::message(std::string_view locale) const {
    // The user sees the cause in the wanted language, not the English text stored at creation.
    if (kind_ == Kind::afterLookup) return assistantFailureMessage(underlying_, locale);
    return AppLanguage::lookup(key(), std::string(locale));
}

std::string assistantFailureMessage(const std::exception_ptr& failure, std::string_view locale) {
    const std::string language(locale);
    try {
        // The handlers run from special to general because the first match wins. A null failure
        // throws nothing and gets the text for an unreadable answer.
        if (failure) std::rethrow_exception(failure);
    } catch (const ServiceAPIError& error) {
        return serviceErrorMessage(error, locale);
    } catch (const HttpTransportError&) {
        return AppLanguage::lookup(kUnreachable, language);
    } catch (const std::exception& error) {
        return AppLanguage::message(error, language);
    } catch (...) {
    }
    return AppLanguage::lookup(kBadResponse, language);
}

} // namespace vantorel
