// What the web server loads when it starts and the values it prepares from them: the split
// templates, the page title and the answers that never change. Each prepared value is built
// once, at its first use, and then shared by every connection thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "core/config.hpp"
#include "web/http_content.hpp"
#include "web/pages/pages.hpp"
#include "web/pages/text2tree.hpp"

namespace korvel {

// The eight resources of the web server, in the order they are loaded.
struct ServerResources {
    std::string bigDigitPg;  // BIGDIGITPG
    std::string infoPg;      // INFOPG
    std::string tfDiagr;     // TFDIAGR
    std::string tfDiagrJs;   // TFDIAGRJS
    std::string shtdwnPg;    // SHTDWNPG
    std::string stoppingPg;  // STOPPINGPG
    std::string priemPg;     // PRIEMPG
    std::string dorixPng;    // DORIXPNG
};

// Loads them one after the other; the first that fails raises its WinApiError and the later
// ones are not loaded.
ServerResources loadServerResources();

// A value computed once, on first use, by whichever thread needs it first.
template <class T>
class OnceValue {
  public:
    template <class Make>
    const T& get(Make make) const {
        std::call_once(flag_, [&] { value_.emplace(make()); });
        return *value_;
    }

  private:
    mutable std::once_flag flag_;
    mutable std::optional<T> value_;
};

class PreparedValues {
  public:
    PreparedValues(ProgCfg cfg, ServerResources resources);
    PreparedValues(const PreparedValues&) = delete;
    PreparedValues& operator=(const PreparedValues&) = delete;

    // The UTF-8 page title: the program's full name with its version.
    const std::string& pageTitle() const;

    const TemplateForest& bigDigitForest() const;
    const TemplateForest& infoForest() const;
    const TemplateForest& priemForest() const;

    // The information page's heading and settings texts.
    const InfoPageTexts& infoTexts() const;

    const HTMLContent& circlePage() const;    // TFDIAGR with the title
    const HTMLContent& script() const;        // TFDIAGRJS
    const HTMLContent& stoppedPage() const;   // SHTDWNPG with the title
    const HTMLContent& stoppingPage() const;  // STOPPINGPG with the title
    const HTMLContent& logo() const;          // DORIXPNG

  private:
    ProgCfg cfg_;
    ServerResources res_;
    OnceValue<std::string> title_;
    OnceValue<TemplateForest> bigDigit_, info_, priem_;
    OnceValue<InfoPageTexts> infoTexts_;
    OnceValue<HTMLContent> circle_, script_, stopped_, stopping_, logo_;
};

}  // namespace korvel
