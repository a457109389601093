#pragma once
// The colours of the window.
#include <QColor>

namespace velkar::ui::colours {

inline const QColor kWindow{0xA7, 0xBC, 0xEF};   // client area and regions
inline const QColor kPanel{0xE6, 0xEC, 0xFB};    // About, find and cube panels; List1
inline const QColor kFileInfo{0xD8, 0xD9, 0xF3}; // file information panel
inline const QColor kTitleBar{0x5A, 0x83, 0xE0};
inline const QColor kFileInfoTitleBar{0x80, 0x80, 0xFF};
inline const QColor kText{0x15, 0x33, 0x82}; // List1, LabelP, About texts
inline const QColor kResultList{0xE7, 0xFF, 0xE3};
inline const QColor kResultCaption{0x80, 0x00, 0x00};
inline const QColor kDeleteButton{0xFF, 0x80, 0x80};
inline const QColor kUndoButton{0x00, 0xFF, 0x00};
inline const QColor kFindButton{0xFF, 0xE0, 0xC0};
inline const QColor kCreateButton{0x80, 0xFF, 0x80};
inline const QColor kCountText{0x00, 0x00, 0xC0};
inline const QColor kFieldText{0x00, 0x00, 0x80};
inline const QColor kReloadBar{0xFF, 0xF1, 0xB8};     // the strip that offers a reload
inline const QColor kStatusMessage{0x1E, 0x50, 0x28}; // the line after a command

} // namespace velkar::ui::colours
