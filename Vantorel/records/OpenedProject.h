#pragma once

#include <optional>
#include <string>

#include <QImage>

namespace vantorel {

// The analysis a window has open.
struct OpenedProject {
    std::string id;
    std::string name;
    std::string sport;
    std::optional<std::string> season;
    QImage thumbnail; // null when the bundle's thumbnails folder gave none
};

} // namespace vantorel
