// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's windows by name while they exist: a window finds itself open there, and the main
// window the windows it opened. No window reaches the main window through it. Each form is created
// afresh when it is opened and destroyed when it is closed; its name is empty in between.

class formBatch;
class formEditor;
class formSetup;
class formLoad;

namespace forms {

inline ::formBatch *formBatch = nullptr;
inline ::formEditor *formEditor = nullptr;
inline ::formSetup *formSetup = nullptr;
inline ::formLoad *formLoad = nullptr;

// A form's member that holds its name for the form's lifetime:
//     forms::Instance<formBatch> instance_{forms::formBatch, this};
template <class Form> class Instance {
public:
    Instance(Form *&name, Form *form) : name_(name), form_(form) { name_ = form_; }
    ~Instance()
    {
        if (name_ == form_)
            name_ = nullptr;
    }
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

private:
    Form *&name_;
    Form *form_;
};

} // namespace forms
