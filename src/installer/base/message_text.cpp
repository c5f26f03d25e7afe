/*
 * Appends each piece to one string in place and returns the object, so calls chain until take
 * moves the text out.
 */
#include "base/message_text.h"

#include "base/resource_text.h"

MessageText& MessageText::resource(unsigned id)
{
    text_ += resourceText(id);
    return *this;
}

MessageText& MessageText::add(std::string_view piece)
{
    text_.append(piece);
    return *this;
}

MessageText& MessageText::number(std::int32_t value)
{
    text_.append(std::to_string(value));
    return *this;
}
