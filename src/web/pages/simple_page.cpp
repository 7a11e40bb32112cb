// Pages that carry nothing but the page title: the stopping, stopped and circle pages.
#include <string>

#include "web/pages/forest_labels.hpp"
#include "web/pages/pages.hpp"

namespace korvel {

std::string titledPage(const TemplateForest& forest, std::string_view pageTitle) {
    std::string out;
    out.append(labelAt(forest, 0)).append(pageTitle).append(labelAt(forest, 1));
    return out;
}

std::string simplePage(const TemplateForest& forest, const ProgCfg& cfg) {
    return titledPage(forest, progFullNameRus(cfg.progVer));
}

}  // namespace korvel
