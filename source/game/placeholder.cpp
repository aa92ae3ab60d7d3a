/*
 * Defines a single function that takes nothing and returns 0.
 */
namespace Vantorra
{
int GamePlaceholderForEmptyLibrary() { return 0; }
}
