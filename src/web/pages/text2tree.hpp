// Page templates split into forests of marked blocks. A block lies between an open marker
// ("</{>" or "/*{*/") and a close marker ("</}>" or "/*}*/"); pages address the pieces by
// position and put their own bytes between them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

struct TemplateNode {
    std::string label;  // a contiguous stretch of the template's bytes
    std::vector<TemplateNode> children;
    bool operator==(const TemplateNode&) const = default;
};

using TemplateForest = std::vector<TemplateNode>;

// Both passes over a whole template.
TemplateForest splitTemplate(std::string_view bytes);

}  // namespace korvel
