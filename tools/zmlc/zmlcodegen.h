// The binding compiler of zu-zmlc: turns the bindings of a document whose meaning
// it can establish without running the engine into C++ functions of the form the
// engine calls (ZZmlPrivate::CompiledFunction). docs/ZML.md, "Compiled bindings",
// says which forms those are; every other binding stays with the interpreter.
#pragma once

#include <zmlast.h>

#include <string>
#include <vector>

namespace zmlc {

struct CodegenOptions {
    std::string unitName;  // NAME: the functions are verdant_binding_NAME_<index>
    std::string fileName;  // the document's file name, as the engine names it in messages
    // Type names whose lower-case members are members of the attached object
    // (`Verdant.elevation`, `Verdant.buttonColor(...)`).
    std::vector<std::string> attachedTypes;
};

struct CompiledBinding {
    int functionIndex = 0;
    std::string returnType;  // "ZMetaTypeId::Double", ...
    std::string function;    // the function's name
};

// A binding left to the interpreter, and why.
struct InterpretedBinding {
    zml::Location loc;
    std::string reason;
};

struct CodegenResult {
    std::string code;  // the use-site caches and the functions (the runtime is the engine's)
    std::vector<CompiledBinding> compiled;  // ascending function index
    std::vector<InterpretedBinding> interpreted;
};

CodegenResult generateBindings(const zml::Document &doc, const CodegenOptions &options);

}  // namespace zmlc
