/*
 * Maps the rate menu's entries, by menu index, to command names and rates held in thousandths. It
 * also finds the entry nearest a given rate, reads a rename notice from parameters, and reads an
 * on/off word.
 */
#include "shell/commandwords.h"

#include "lists/myparam.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

namespace {

struct RateCommand {
    const char16_t *name;
    int thousandths;
};

// Menu order: a menu index is an index into this table. Integer thousandths keep the distance
// comparisons exact.
constexpr RateCommand kRates[] = {
    {u"actPlay_Rate_100", 8700}, {u"actPlay_Rate_50", 5000}, {u"actPlay_Rate_20", 2000},
    {u"actPlay_Rate_17", 1700},  {u"actPlay_Rate_15", 1500}, {u"actPlay_Rate_13", 1300},
    {u"actPlay_Rate_11", 1100},  {u"actPlay_Rate_10", 1000}, {u"actPlay_Rate_09", 900},
    {u"actPlay_Rate_08", 800},   {u"actPlay_Rate_07", 700},  {u"actPlay_Rate_06", 600},
    {u"actPlay_Rate_05", 500},   {u"actPlay_Rate_01", 100},
};

} // namespace

int RateCommandCount() { return int(std::size(kRates)); }

QStringView RateCommandName(int menuIndex)
{
    // Out-of-range indexes give an empty view, just as RateOfCommand gives 0 for them.
    return menuIndex >= 0 && menuIndex < RateCommandCount() ? QStringView(kRates[menuIndex].name) : QStringView();
}

double RateOfCommand(int menuIndex)
{
    return menuIndex >= 0 && menuIndex < RateCommandCount() ? kRates[menuIndex].thousandths / 1000.0 : 0.0;
}

int NearestRateIndex(double rate)
{
    // Far outside the menu every rate is as good as the end one; NaN reads as 0.
    const double limited = std::isnan(rate) ? 0.0 : std::clamp(rate, -1.0e6, 1.0e6);
    // Clamping to ±1e6 keeps the product inside long long range. For example, 1.25 gives 1250,
    // whose nearest entry is 1300 at index 5.
    const long long target = std::llround(limited * 1000.0);
    int best = 0;
    long long bestDistance = -1;
    for (int i = 0; i < RateCommandCount(); ++i) {
        const long long distance = std::llabs(kRates[i].thousandths - target);
        // The strict comparison keeps the earlier entry on a tie: 1.2 gives 1200, which is 100
        // from both 1300 (index 5) and 1100 (index 6), so index 5 wins.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool ParseRenameNotice(const TMyParam &param, TMyRenameNotice &notice)
{
    bool isRename = false;
    // A rename switch anywhere among the options marks the notice; several count as one.
    for (const TMyParamOption &o : param.Options)
        if (o.IsSwitch && o.NameIs(u"rename"))
            isRename = true;
    if (!isRename)
        return false;
    notice.OldPath = param.NonSwitchArg(0);
    notice.NewPath = param.NonSwitchArg(1);
    // Both paths must be non-empty, but the notice's fields are overwritten even when the result
    // is false.
    return !notice.OldPath.isEmpty() && !notice.NewPath.isEmpty();
}

// Only the exact word ON switches on; OFF, 1 or an empty value all read as off.
bool WordSwitchesOn(QStringView valueUpper) { return valueUpper == u"ON"; }
