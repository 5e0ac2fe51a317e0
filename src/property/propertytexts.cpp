#include "property/propertytexts.h"

QString PropertyDurationText(qint64) { return {}; }
QString PropertyInfoText(const QString &sizeText, qint64, int, int) { return sizeText; }
QString PropertyDetailsText(const QString &sizeText, const engine::TMyMediaDetails &) { return sizeText; }
