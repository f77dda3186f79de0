/*
 * Makes the struct known to Qt's meta-type system by its QTransformer-qualified name.
 */
#include "transformercheckboxname.h"

void registerTransformerCheckBoxNameMetaType()
{
    qRegisterMetaType<TransformerCheckBoxName>("QTransformer::TransformerCheckBoxName");
}
