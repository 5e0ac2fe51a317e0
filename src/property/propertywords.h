#pragma once
// Which texts a property window takes. A window started with a FROM switch belongs to the
// window that started it: it takes only texts that carry FROM with that same number. A window
// without one (FromId 0) takes every text.

class TMyParam;

// The FROM switch's value read leniently; 0 when there is none.
int PropertyFromId(const TMyParam &param);
bool PropertyTextAccepted(const TMyParam &param, int fromId);
