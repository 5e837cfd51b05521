// Does nothing: main returns 0 as soon as it starts.
int main(){}
