#pragma once
// A page form hosted by the customise window. The window sees the wheel and key releases of
// all its controls first and hands them to the form of the active page; a form that takes one
// returns true and the controls do not see it.

class QKeyEvent;
class QWheelEvent;

class TMyCustomPage {
public:
    virtual ~TMyCustomPage() = default;
    virtual bool PageWheel(QWheelEvent *event)
    {
        (void)event;
        return false;
    }
    virtual bool PageKeyUp(QKeyEvent *event)
    {
        (void)event;
        return false;
    }
};
