#pragma once

#include "engines/annotation/base/Annotation.h"
#include "records/Keyframe.h"

#include <string>

#include <nlohmann/json.hpp>

namespace vantorel {

// A drawing's stored data: its kind's members with the "_shared" block, as compact JSON with keys
// sorted ("_shared" first) and numbers in their shortest round-trip form.
struct AnnotationDataText {
    // The text, written straight from the drawing: a save encodes thousands of drawings, and
    // building a JSON object for each cost more than the database write.
    static std::string text(const Annotation& annotation);
    // Appends the text's data to `key` with its numbers as their bytes, unprinted: drawings alike
    // in it are alike in their text. For telling versions of a drawing apart, never for storing.
    static void appendKey(std::string& key, const Annotation& annotation);
    // The same data as a JSON object; its dump() is byte for byte `text`.
    static nlohmann::json object(const Annotation& annotation);

    // A keyframe of the row's own "keyframes" list, as text and as the object it dumps from.
    static std::string keyframeText(const Keyframe& keyframe);
    static nlohmann::json keyframeObject(const Keyframe& keyframe);
};

} // namespace vantorel
