/*
 * Defines one function that touches no state and returns 0.
 */
namespace Moravel
{
int PlaceholderForEmptyLibrary() { return 0; }
}
