// The account panel's form, held by the main component so that it outlives the panel: the
// sign-in fields (read between renders, as a flow's steps answer), the wait for the browser
// sign-in and the time zone field; `run` runs an account action on them.
import { useCallback, useRef, useState } from 'preact/hooks';
import { accountAction, type AccountActionName, type AccountDeps, type AccountFields } from './account-action';

// What an account action needs of the page beyond the form.
export type AccountWiring = Omit<AccountDeps, 'fields' | 'setFields' | 'setBrowserSignIn'>;

export function useAccountForm() {
  const [fields, setFieldsState] = useState<AccountFields>({ email: '', code: '', challenge: '' });
  const fieldsRef = useRef(fields);
  fieldsRef.current = fields;
  const setFields = useCallback((change: Partial<AccountFields>) => {
    fieldsRef.current = { ...fieldsRef.current, ...change };
    setFieldsState(fieldsRef.current);
  }, []);
  const [browserSignIn, setBrowserSignIn] = useState(false);
  const [timeZoneField, setTimeZoneField] = useState('');

  const run = (wiring: AccountWiring, action: AccountActionName) =>
    void accountAction({ ...wiring, fields: () => fieldsRef.current, setFields, setBrowserSignIn }, action);

  return { fields, setFields, browserSignIn, timeZoneField, setTimeZoneField, run };
}
