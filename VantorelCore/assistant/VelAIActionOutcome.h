#pragma once

namespace vantorel {

// The recorded fate of one proposal of an assistant reply.
enum class VelAIActionOutcome { done, failed, dismissed };

} // namespace vantorel
