#pragma once
#include <QString>
#include <QtGlobal>

// What a cabinet's state byte means for the journal. Bits 0-1 are the link
// code (1 connected, 2 connected in alarm), bit 2 monitoring, bit 3 temporary
// monitoring; a cabinet with any other link code is taken as absent.
namespace cabinetstate {

inline int linkCode(quint8 state) { return state & 0x03; }
inline bool present(quint8 state) { return linkCode(state) == 1 || linkCode(state) == 2; }
inline bool inAlarm(quint8 state) { return linkCode(state) == 2; }

// The grid legend's caption for the state: "Подключен", "Контролируется - авария", ...
QString caption(quint8 state);

}  // namespace cabinetstate
