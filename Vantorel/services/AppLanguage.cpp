#include "services/AppLanguage.h"

namespace vantorel {

QString AppLanguage::string(const char* key) { return qtTrId(key); }

} // namespace vantorel
