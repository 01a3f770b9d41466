#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace velmora {

// The --snapshot run: drives the main window offscreen through each state
// (empty, ready with an A4 plan, print colours with the mask, running, each
// result kind, failed, the text panel and a text drag with its guides) on
// generated pictures and writes one PNG per state into a folder. Tools that fail or are missing leave their states out and
// say so; the run fails only when the window cannot be shown or written.
namespace Snapshot {

bool run(const QString& folder);

// A flat picture of a logo: a disc and a bar on a pale background, so that
// the background remover and the tracer find a clear subject.
QImage generatedPicture(QSize size);

}  // namespace Snapshot

}  // namespace velmora
