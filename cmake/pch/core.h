// Third-party headers that nearly every file of a Qt Core layer reads. Compiled once per build
// (cmake/KovnelHelpers.cmake) and loaded by every target of that layer; project headers stay
// out, because they change too often.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <QCoroFuture>
#include <QCoroTask>
#include <QCoroTimer>

#include <nlohmann/json.hpp>
