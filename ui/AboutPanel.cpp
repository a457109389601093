/*
 * Lays out the About panel in twips and creates it hidden.
 */
#include "ui/AboutPanel.h"

#include <QLabel>

#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/TitleBar.h"
#include "ui/Twips.h"

namespace velkar::ui {

AboutPanel::AboutPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pro"));
    setGeometry(Twips(4200, 1800, 3960, 1890));
    SetBackground(this, colours::kPanel);
    auto* bar = new TitleBar(this, {QStringLiteral("Label69"), QStringLiteral("About"), 120, 60, 9.75,
                                    colours::kTitleBar, QStringLiteral("Image3"), 3620, 60, QStringLiteral("Close")});
    // Kept so that code outside the constructor can reach the title bar's close image.
    closeButton = bar->closeImage();
    MakeBottomBar(this, 1750, colours::kTitleBar);
    // The credit and date labels start with no text.
    programmingCredit = MakeLabel(this, QStringLiteral("Label70"), {}, Twips(240, 720, 3255, 255), colours::kText);
    decodingCredit = MakeLabel(this, QStringLiteral("Label71"), {}, Twips(240, 1080, 3615, 255), colours::kText);
    dateLine = MakeLabel(this, QStringLiteral("Label72"), {}, Twips(1800, 1440, 1935, 255), colours::kText,
                         Qt::AlignRight | Qt::AlignVCenter);
    hide();
}

} // namespace velkar::ui
