#pragma once

class QImage;
class QLabel;
class QPainter;

// Lays a soft dark rim under a light text (a label and its letters), so that it stays readable
// where a bright part of a picture or a light blur lies behind it.
void addTextShadow(QLabel* label);

// Paints that rim for letters drawn (in any colour) into an image of the painted area's size.
void paintTextRim(QPainter& painter, QImage letters);

// Draws the label's letters where and as the label paints them (plain, rich or styled text), into
// a painter on the label's area; `opaque` draws a text partly transparent at full strength.
void drawLabelLetters(QPainter& painter, const QLabel& label, bool opaque = false);
