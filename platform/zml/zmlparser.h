// The ZML parser: document text to syntax tree (docs/ZML.md gives the syntax).
//
// Errors carry the file name, line and column of the offending token. No input
// makes the parser crash or loop: nesting is bounded and every step consumes text.
#pragma once

#include "zmlast.h"

#include <memory>
#include <string>
#include <string_view>

namespace zml {

struct ParseError {
    std::string fileName;
    Location loc;
    std::string message;
    // "File.zml:3:7: message"
    std::string toString() const;
};

// Parses a whole document. On failure returns null and fills `error` (if given).
std::unique_ptr<Document> parseDocument(std::string_view source, const std::string &fileName, ParseError *error);

// Parses a script on its own: an expression or a block body `{ ... }` (as on the
// right of a binding). Used by the runner and by tests.
std::unique_ptr<Script> parseScript(std::string_view source, const std::string &fileName, ParseError *error);

// Nesting limit of objects, statements and expressions.
constexpr int MaxNesting = 256;

}  // namespace zml
