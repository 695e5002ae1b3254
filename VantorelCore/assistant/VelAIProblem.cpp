/*
 * Turns an exception into the kind of problem the host words, by rethrowing it and matching its
 * type. A type without a handler of its own, such as the facts' refusal, ends as a plain failure
 * without detail.
 */
#include "assistant/VelAIProblem.h"

#include "assistant/VelAIClient.h"
#include "support/ServiceAPIError.h"
#include "support/ServiceResponse.h"

namespace vantorel {

VelAIProblem VelAIProblem::from(const std::exception_ptr& failure) {
    try {
        // `failure` must hold an exception: rethrowing a null pointer is undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const HttpTransportError&) {
        return offline();
    } catch (const VelAIClient::Failure& client) {
        return client.kind() == VelAIClient::Failure::Kind::afterLookup ? VelAIProblem::failed() : noAnswer();
    } catch (const ServiceAPIError& service) {
        switch (service.kind()) {
        case ServiceAPIError::Kind::signedOut: return signedOut();
        case ServiceAPIError::Kind::badResponse: return VelAIProblem::failed();
        case ServiceAPIError::Kind::http:
            if (service.status() == 401) return signedOut();
            if (service.status() == 402) return allowanceUsed(service.detail());
            return VelAIProblem::failed(service.detail());
        }
    } catch (...) {
    }
    return VelAIProblem::failed();
}

} // namespace vantorel
