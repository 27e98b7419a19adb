#include "journalevent.h"

#include "cabinetstate.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<EpisodeKind, const char *>, 3> keys{{
    {EpisodeKind::Alarm, "alarm"},
    {EpisodeKind::Absence, "absence"},
    {EpisodeKind::Silence, "silence"},
}};

}  // namespace

QString episodeCaption(EpisodeKind kind)
{
    switch (kind) {
    case EpisodeKind::Alarm: return QStringLiteral("Авария");
    case EpisodeKind::Absence: return QStringLiteral("Отсутствие");
    case EpisodeKind::Silence: return QStringLiteral("Молчание сборщика");
    }
    return {};
}

QString episodeKey(EpisodeKind kind)
{
    for (const auto &[k, key] : keys)
        if (k == kind)
            return QLatin1String(key);
    return {};
}

bool episodeFromKey(const QString &key, EpisodeKind *kind)
{
    for (const auto &[k, text] : keys)
        if (key == QLatin1String(text)) {
            *kind = k;
            return true;
        }
    return false;
}

QString stateText(int cabinet, int state)
{
    if (cabinet == collectorNumber)
        return state == collectorSilent ? QStringLiteral("молчит") : QStringLiteral("на связи");
    return cabinetstate::caption(quint8(state));
}
