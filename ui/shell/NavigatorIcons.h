#pragma once

#include <QColor>
#include <QIcon>

// The pictures of the record navigators (search dialog, districts window), drawn in the text
// colour so that they suit every style.
enum class Glyph { First, Prior, Next, Last, Insert, Post, Cancel };

QIcon navigatorIcon(Glyph glyph, const QColor& colour);
