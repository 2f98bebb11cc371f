#pragma once

#include "app/data/api/api_client.h"

#include <memory>
#include <optional>

namespace kovnel {

// Registers the device's push token with the server and withdraws it. This desktop gives
// no push token, so every operation ends at its first step without a request.
class AnlikBildirim {
public:
    static QCoro::Task<> kaydet(std::shared_ptr<ApiClient> client);
    static QCoro::Task<> sil(std::shared_ptr<ApiClient> client);
    static QCoro::Task<> gerekirseKaydet(std::shared_ptr<ApiClient> client);

    // The platform's push token, asked afresh each time.
    static std::optional<QString> anahtar();

private:
    static std::optional<QString> s_registered; // the last token the server took
};

} // namespace kovnel
