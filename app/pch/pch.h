#pragma once
// Only third-party headers belong here; project headers change too often.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QWidget>
#include <QLabel>
#include <QPainter>

#include <QCoroTask>
#include <QCoroTimer>
#include <QCoroNetworkReply>
#include <QCoroFuture>
#include <QCoroSignal>

#include <nlohmann/json.hpp>
