// Registration of the templates of this library: into ZuVireo.Templates and the Basic
// style ZuVireo.Controls.Basic (through the templates' type registrar, under the same
// names), and of the data views and their model into the scene module ZuVireo
// (`TableView` with its attached object, `TreeView`, `TreeModel`). Done when the
// library is loaded; registerTypes() makes sure of it (idempotent).
#pragma once

namespace ZVireoTemplatesExt {
void registerTypes();
}
