/*
 * Reads the FROM switch and uses it to decide whether a property window takes a text.
 */
#include "property/propertywords.h"

#include "lists/lenientint.h"
#include "lists/myparam.h"

int PropertyFromId(const TMyParam &param)
{
    const TMyParamOption *from = param.FindSwitch(u"FROM");
    return from ? int(LenientStrToInt(from->Value)) : 0;
}

bool PropertyTextAccepted(const TMyParam &param, int fromId)
{
    if (fromId == 0)
        return true;
    return param.FindSwitch(u"FROM") && PropertyFromId(param) == fromId;
}
