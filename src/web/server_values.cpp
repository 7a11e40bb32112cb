/*
 * Loads the web server's eight resources one after another and keeps them in PreparedValues, whose
 * accessors each build their value through a OnceValue on first call and hand out a reference to
 * it afterwards. The template forests are split from the stored bytes; the circle, stopped and
 * stopping pages are split and filled inside their own builds, so only the finished page is kept.
 */
#include "web/server_values.hpp"

#include "core/korvel_defs.hpp"
#include "web/module_resources.hpp"
#include "web/pages/pages.hpp"

namespace korvel {

ServerResources loadServerResources() {
    ServerResources r;
    r.bigDigitPg = loadHTML("BIGDIGITPG");
    r.infoPg = loadHTML("INFOPG");
    r.tfDiagr = loadHTML("TFDIAGR");
    r.tfDiagrJs = loadJScript("TFDIAGRJS");
    r.shtdwnPg = loadHTML("SHTDWNPG");
    r.stoppingPg = loadHTML("STOPPINGPG");
    r.priemPg = loadHTML("PRIEMPG");
    r.dorixPng = loadRawResource(rT_PNG, "DORIXPNG");
    return r;
}

// Only stores the configuration and bytes; nothing is split or built until an accessor is called.
PreparedValues::PreparedValues(ProgCfg cfg, ServerResources resources)
    : cfg_(std::move(cfg)), res_(std::move(resources)) {}

const std::string& PreparedValues::pageTitle() const {
    return title_.get([&] { return progFullNameRus(cfg_.progVer); });
}

const TemplateForest& PreparedValues::bigDigitForest() const {
    return bigDigit_.get([&] { return splitTemplate(res_.bigDigitPg); });
}

const TemplateForest& PreparedValues::infoForest() const {
    return info_.get([&] { return splitTemplate(res_.infoPg); });
}

const TemplateForest& PreparedValues::priemForest() const {
    return priem_.get([&] { return splitTemplate(res_.priemPg); });
}

const InfoPageTexts& PreparedValues::infoTexts() const {
    return infoTexts_.get([&] { return infoPageTexts(cfg_); });
}

const HTMLContent& PreparedValues::circlePage() const {
    return circle_.get([&] {
        // simplePage works out the title itself instead of reading title_.
        return makeContent(ContentKind::HTMLTxt, simplePage(splitTemplate(res_.tfDiagr), cfg_));
    });
}

const HTMLContent& PreparedValues::script() const {
    return script_.get([&] { return makeContent(ContentKind::JSTxt, res_.tfDiagrJs); });
}

const HTMLContent& PreparedValues::stoppedPage() const {
    return stopped_.get([&] {
        return makeContent(ContentKind::HTMLTxt, simplePage(splitTemplate(res_.shtdwnPg), cfg_));
    });
}

const HTMLContent& PreparedValues::stoppingPage() const {
    return stopping_.get([&] {
        return makeContent(ContentKind::HTMLTxt,
                           titledPage(splitTemplate(res_.stoppingPg), pageTitle()));
    });
}

const HTMLContent& PreparedValues::logo() const {
    return logo_.get([&] { return makeContent(ContentKind::PNGContent, res_.dorixPng); });
}

}  // namespace korvel
