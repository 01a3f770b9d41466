#pragma once

#include "Velmora/AppModel/SourceImage.h"
#include "Velmora/Basics/Options.h"
#include "Velmora/Basics/PrintPlan.h"
#include "Velmora/Basics/Purpose.h"
#include "Velmora/TextLayer/TextBlock.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace velmora {

// The settings a job needs, taken when it starts, so that later edits do not
// reach it.
struct Job {
    QUuid id;
    SourceImage source;
    std::shared_ptr<const QImage> image;  // the cutout when the job uses it
    Purpose purpose;
    bool usesCutout = false;
    QString prefix;  // the cutout marker, or empty
    std::optional<PrintPlan> plan;
    bool fill = true;
    QPointF focus{0.5, 0.5};
    QList<TextBlock> blocks;  // only blocks with some text
    VectorColor vectorColor = VectorColor::color;
    VectorDetail vectorDetail = VectorDetail::normal;
    PrintFormat printFormat = PrintFormat::png;
    std::optional<QString> printerProfile;
    bool printPdf = false;  // a companion PDF even without text
};

}  // namespace velmora
