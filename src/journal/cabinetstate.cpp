#include "cabinetstate.h"

namespace cabinetstate {

QString caption(quint8 state)
{
    if (!present(state))
        return QStringLiteral("Шкаф отсутствует");
    QString text = state & 0x08   ? QStringLiteral("Времменно контр.")
                   : state & 0x04 ? QStringLiteral("Контролируется")
                                  : QStringLiteral("Подключен");
    if (inAlarm(state))
        text += QStringLiteral(" - авария");
    return text;
}

}  // namespace cabinetstate
